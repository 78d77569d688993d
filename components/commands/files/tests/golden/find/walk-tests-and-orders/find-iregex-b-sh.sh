#@ fixture: tree
#@ now: 3m
find . -iregex '.*b\.SH'
