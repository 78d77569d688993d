#@ file: /home/ana/f "a\n"
#@ file: /home/ana/g "ab\n"
grep -h a f g
