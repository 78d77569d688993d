#@ file: /home/ana/f "x\na\nb\nc\nx\n"
grep -C 1 x f
