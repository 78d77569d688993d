#@ fixture: tree
install a.txt
