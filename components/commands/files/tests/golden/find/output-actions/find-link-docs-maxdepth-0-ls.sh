#@ fixture: tree
#@ now: 3m
find link docs -maxdepth 0 -ls
