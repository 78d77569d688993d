#@ fixture: tree-as-root
chown -h bob link; stat -c %U link docs
