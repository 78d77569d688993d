#@ fixture: tree
mv
