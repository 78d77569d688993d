#@ fixture: tree-secret
ls a.txt missing
