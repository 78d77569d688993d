#@ fixture: links
#@ cwd: /home/ana/p
realpath link a.txt ../p//docs/ link/..
