#@ fixture: tree
find . -true
