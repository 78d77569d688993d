#@ fixture: tree
install -T a.txt docs
