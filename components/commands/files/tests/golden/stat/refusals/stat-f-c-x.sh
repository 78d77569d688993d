#@ fixture: tree
stat -f -c 'x%' /
