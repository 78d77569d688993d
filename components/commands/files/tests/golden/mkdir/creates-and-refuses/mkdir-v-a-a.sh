#@ fixture: tree
mkdir -v a a
