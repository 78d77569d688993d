#@ fixture: tree
chown alice
