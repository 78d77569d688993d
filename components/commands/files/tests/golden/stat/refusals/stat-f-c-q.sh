#@ fixture: tree
stat -f -c '%q' /
