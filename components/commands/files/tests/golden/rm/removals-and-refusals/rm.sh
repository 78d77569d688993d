#@ fixture: tree
rm
