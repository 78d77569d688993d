#@ fixture: tree
mkdir a a
