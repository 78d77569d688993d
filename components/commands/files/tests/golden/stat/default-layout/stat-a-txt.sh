#@ fixture: tree
stat a.txt
