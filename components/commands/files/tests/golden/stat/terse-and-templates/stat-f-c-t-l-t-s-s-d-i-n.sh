#@ fixture: tree
stat -f -c '%t %l %T %s %S %d %i %n' /
