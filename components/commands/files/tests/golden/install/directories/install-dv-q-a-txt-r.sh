#@ fixture: tree
install -dv q a.txt/r
