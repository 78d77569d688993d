#@ fixture: tree
#@ now: 3m
find . -P -prune
