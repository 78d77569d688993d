#@ file: /home/ana/f "x\n"
split -b k f
