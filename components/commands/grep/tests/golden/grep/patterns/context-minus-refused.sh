#@ file: /home/ana/f "a\n"
grep -A -2 a f
