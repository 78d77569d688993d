#@ fixture: tree
install -d a.txt
