#@ file: /home/ana/f "x\na\nx\nx\n"
grep -A 0 x f
