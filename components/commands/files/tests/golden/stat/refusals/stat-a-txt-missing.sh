#@ fixture: tree
stat a.txt missing
