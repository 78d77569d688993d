#@ fixture: tree
find . -not
