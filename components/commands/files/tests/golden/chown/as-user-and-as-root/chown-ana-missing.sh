#@ fixture: tree
chown ana missing
