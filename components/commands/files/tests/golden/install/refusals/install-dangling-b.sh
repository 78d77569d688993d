#@ fixture: tree
install dangling b
