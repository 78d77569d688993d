#@ fixture: tree
ls -r -1
