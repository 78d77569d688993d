#@ fixture: tree
#@ now: 3m
find . -perm -a+x -type f
