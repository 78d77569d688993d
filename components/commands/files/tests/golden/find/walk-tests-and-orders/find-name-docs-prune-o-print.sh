#@ fixture: tree
#@ now: 3m
find . -name docs -prune -o -print
