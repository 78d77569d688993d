#@ fixture: tree
find . -size 3q
