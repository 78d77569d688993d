#@ fixture: tree
ls -a
