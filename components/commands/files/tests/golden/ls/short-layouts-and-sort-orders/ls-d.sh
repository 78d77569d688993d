#@ fixture: tree
ls -d
