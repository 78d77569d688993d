#@ fixture: tree
stat -f /
