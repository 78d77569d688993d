#@ fixture: tree
#@ now: 3m
find docs -depth -name docs -prune
