#@ fixture: tree
install docs b
