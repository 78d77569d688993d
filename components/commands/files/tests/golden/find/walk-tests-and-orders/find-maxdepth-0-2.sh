#@ fixture: tree
#@ now: 3m
find -maxdepth 0
