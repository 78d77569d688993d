#@ fixture: tree
ln
