#@ fixture: links
#@ cwd: /home/ana/p
realpath -m missing/x; realpath missing; realpath .
