#@ fixture: tree
rmdir link
