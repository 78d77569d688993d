#@ fixture: tree
#@ now: 3m
find . -user ana -name a.txt
