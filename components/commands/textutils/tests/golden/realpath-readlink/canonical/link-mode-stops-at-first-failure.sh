#@ fixture: links
#@ cwd: /home/ana/p
readlink link a.txt dangling
