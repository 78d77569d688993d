#@ file: /home/ana/f "a\n"
grep -H a f
