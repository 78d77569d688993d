#@ fixture: tree
ls -at
