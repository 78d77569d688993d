#@ fixture: tree
#@ now: 3m
find . -path './docs/*'
