#@ fixture: tree
stat -x a.txt
