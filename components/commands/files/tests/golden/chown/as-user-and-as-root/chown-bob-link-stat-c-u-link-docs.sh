#@ fixture: tree-as-root
chown bob link; stat -c %U link docs
