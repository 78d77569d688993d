#@ file: /home/ana/f "x\n"
wc f missing
