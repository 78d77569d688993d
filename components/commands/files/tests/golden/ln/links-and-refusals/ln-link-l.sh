#@ fixture: tree
ln link l
