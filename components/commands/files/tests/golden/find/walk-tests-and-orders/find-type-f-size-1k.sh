#@ fixture: tree
#@ now: 3m
find . -type f -size -1k
