#@ fixture: tree
find . -a
