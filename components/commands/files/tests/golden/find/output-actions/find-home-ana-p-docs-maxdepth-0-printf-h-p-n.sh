#@ fixture: tree
#@ now: 3m
find /home/ana/p/docs -maxdepth 0 -printf '%h %P.\n'
