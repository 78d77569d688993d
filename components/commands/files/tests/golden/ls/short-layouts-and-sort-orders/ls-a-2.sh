#@ fixture: tree
ls -A
