#@ file: /home/ana/a "x\n"
cut -f 1 a missing
