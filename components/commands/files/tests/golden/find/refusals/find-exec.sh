#@ fixture: tree
find . -exec
