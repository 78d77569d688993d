#@ fixture: tree
install
