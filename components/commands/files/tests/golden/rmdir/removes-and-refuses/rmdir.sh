#@ fixture: tree
rmdir
