#@ fixture: tree
ls -l
