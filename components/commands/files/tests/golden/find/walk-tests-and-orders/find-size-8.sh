#@ fixture: tree
#@ now: 3m
find . -size 8
