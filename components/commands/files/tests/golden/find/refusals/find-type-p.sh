#@ fixture: tree
find . -type p
