#@ fixture: tree
#@ now: 3m
find . -mtime -0
