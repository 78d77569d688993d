#@ fixture: tree
#@ now: 3m
find . -iname A.TXT
