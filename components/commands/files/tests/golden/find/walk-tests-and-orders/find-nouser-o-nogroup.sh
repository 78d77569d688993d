#@ fixture: tree
#@ now: 3m
find . -nouser -o -nogroup
