#@ fixture: tree
#@ now: 3m
find . -perm 000644
