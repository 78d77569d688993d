#@ fixture: tree
ls -R
