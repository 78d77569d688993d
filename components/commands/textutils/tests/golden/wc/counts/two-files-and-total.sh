#@ file: /home/ana/f "1\n2\n"
#@ file: /home/ana/g "x\n"
wc -l f g
