#@ file: /home/ana/f "x\n"
split -a x f
