#@ fixture: tree
find . -name
