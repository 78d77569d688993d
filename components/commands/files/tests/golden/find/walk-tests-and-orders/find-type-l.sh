#@ fixture: tree
#@ now: 3m
find . -type l
