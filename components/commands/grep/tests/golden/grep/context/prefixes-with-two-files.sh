#@ file: /home/ana/f "a\nx\n"
#@ file: /home/ana/g "x\nb\n"
grep -B 1 -n x f g
