#@ fixture: tree
install a.txt B.sh c
