#@ fixture: tree
stat -c '%q' a.txt
