#@ fixture: tree
install missing b
