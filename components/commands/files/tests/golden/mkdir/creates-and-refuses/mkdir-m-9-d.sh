#@ fixture: tree
mkdir -m 9 d
