#@ fixture: tree
#@ now: 3m
find a.txt -ls
