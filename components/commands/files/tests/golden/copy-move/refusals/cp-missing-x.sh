#@ fixture: tree
cp missing x
