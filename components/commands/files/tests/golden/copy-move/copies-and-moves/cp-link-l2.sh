#@ fixture: tree
cp link l2
