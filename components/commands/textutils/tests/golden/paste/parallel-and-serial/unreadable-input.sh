#@ file: /home/ana/a "x\n"
paste a missing
