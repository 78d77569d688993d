#@ fixture: tree
rmdir missing
