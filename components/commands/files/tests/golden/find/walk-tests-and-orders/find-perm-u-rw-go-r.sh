#@ fixture: tree
#@ now: 3m
find . -perm u=rw,go=r
