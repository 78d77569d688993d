#@ fixture: tree
find . -type f,d
