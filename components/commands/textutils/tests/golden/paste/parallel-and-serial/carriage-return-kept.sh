#@ file: /home/ana/a "x\r\n"
paste a a
