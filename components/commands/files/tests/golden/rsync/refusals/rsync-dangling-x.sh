#@ fixture: tree
rsync dangling x
