#@ fixture: tree
install -x a.txt b
