#@ file: /home/ana/f "1\n2\n3\n4\n5\n"
#@ file: /home/ana/g "x\n"
head -n 0 f g
