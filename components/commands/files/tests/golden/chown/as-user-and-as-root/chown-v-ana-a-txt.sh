#@ fixture: tree
chown -v ana a.txt
