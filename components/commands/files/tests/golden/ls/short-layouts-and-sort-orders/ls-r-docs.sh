#@ fixture: tree
ls -R docs/
