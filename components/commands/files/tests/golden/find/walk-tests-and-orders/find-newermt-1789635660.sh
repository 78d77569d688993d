#@ fixture: tree
#@ now: 3m
find . -newermt @1789635660
