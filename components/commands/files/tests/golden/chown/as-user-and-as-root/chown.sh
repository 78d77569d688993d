#@ fixture: tree
chown
