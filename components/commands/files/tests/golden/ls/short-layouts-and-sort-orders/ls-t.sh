#@ fixture: tree
ls -t
