#@ fixture: tree
ln missing l
