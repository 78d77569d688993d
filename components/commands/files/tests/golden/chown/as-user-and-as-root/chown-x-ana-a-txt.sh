#@ fixture: tree
chown -x ana a.txt
