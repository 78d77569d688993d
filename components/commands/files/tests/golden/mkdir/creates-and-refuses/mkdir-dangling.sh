#@ fixture: tree
mkdir dangling
