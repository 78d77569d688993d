#@ fixture: tree
ls -p
