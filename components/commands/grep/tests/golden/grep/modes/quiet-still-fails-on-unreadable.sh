#@ file: /home/ana/f "a\n"
grep -q a f missing
