#@ fixture: tree
install a.txt x/y/z
