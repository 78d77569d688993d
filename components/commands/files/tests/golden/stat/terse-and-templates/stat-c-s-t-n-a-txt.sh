#@ fixture: tree
stat -c '%s\t%n' a.txt
