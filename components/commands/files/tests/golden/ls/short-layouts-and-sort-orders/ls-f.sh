#@ fixture: tree
ls -F
