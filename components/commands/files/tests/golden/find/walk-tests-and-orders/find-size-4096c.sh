#@ fixture: tree
#@ now: 3m
find . -size +4096c
