#@ fixture: tree
stat -t a.txt
