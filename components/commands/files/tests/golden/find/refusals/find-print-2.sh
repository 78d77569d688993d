#@ fixture: tree
find . , -print
