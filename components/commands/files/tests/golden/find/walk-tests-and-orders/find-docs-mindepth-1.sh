#@ fixture: tree
#@ now: 3m
find docs -mindepth 1
