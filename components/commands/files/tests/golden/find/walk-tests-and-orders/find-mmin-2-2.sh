#@ fixture: tree
#@ now: 3m
find . -mmin +2
