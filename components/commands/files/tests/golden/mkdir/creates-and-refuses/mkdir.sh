#@ fixture: tree
mkdir
