#@ file: /home/ana/f "a\n"
grep -C x a f
