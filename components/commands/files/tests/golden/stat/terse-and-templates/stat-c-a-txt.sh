#@ fixture: tree
stat -c '' a.txt
