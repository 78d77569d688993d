#@ fixture: tree
ls
