#@ fixture: tree
#@ now: 3m
find . -name a.txt -o -name B.sh -print
