#@ fixture: tree
chown bob a.txt
