#@ fixture: links
#@ cwd: /home/ana/p
readlink link dangling
