#@ fixture: tree
#@ now: 3m
find docs -depth
