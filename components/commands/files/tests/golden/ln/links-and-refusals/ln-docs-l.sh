#@ fixture: tree
ln docs l
