#@ fixture: tree-secret
ls missing a.txt
