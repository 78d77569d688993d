#@ fixture: tree
mkdir x/y
