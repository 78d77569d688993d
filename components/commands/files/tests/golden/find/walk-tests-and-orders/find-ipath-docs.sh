#@ fixture: tree
#@ now: 3m
find . -ipath './DOCS'
