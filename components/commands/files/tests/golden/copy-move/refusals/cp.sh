#@ fixture: tree
cp
