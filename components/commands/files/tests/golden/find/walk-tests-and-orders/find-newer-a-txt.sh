#@ fixture: tree
#@ now: 3m
find . -newer a.txt
