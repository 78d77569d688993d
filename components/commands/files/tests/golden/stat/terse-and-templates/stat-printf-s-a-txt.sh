#@ fixture: tree
stat --printf='%s' a.txt
