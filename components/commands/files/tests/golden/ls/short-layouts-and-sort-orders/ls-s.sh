#@ fixture: tree
ls -S
