#@ fixture: tree
cp docs x
