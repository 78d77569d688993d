#@ fixture: tree
stat -c '%s %n' a.txt B.sh
