#@ file: /home/ana/f "x\na\nb\nx\n"
grep -C 1 x f
