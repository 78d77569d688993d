#@ fixture: tree-secret
ls a.txt secret
