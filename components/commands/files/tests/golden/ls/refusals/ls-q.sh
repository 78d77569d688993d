#@ fixture: tree-secret
ls -q
