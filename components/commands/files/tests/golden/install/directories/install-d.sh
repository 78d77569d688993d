#@ fixture: tree
install -d
