#@ fixture: tree
#@ now: 3m
find . -perm 755 -type f
