#@ fixture: tree
install -v a.txt b
