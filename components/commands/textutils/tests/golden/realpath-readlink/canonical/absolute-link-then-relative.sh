#@ fixture: links
#@ cwd: /home/ana/p
readlink -f abs/l
