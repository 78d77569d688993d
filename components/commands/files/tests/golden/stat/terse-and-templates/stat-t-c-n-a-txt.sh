#@ fixture: tree
stat -t -c '%n' a.txt
