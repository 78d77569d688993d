#@ file: /home/ana/a "x\n"
yes | head -n 2 | paste - a
