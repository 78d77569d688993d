#@ fixture: tree
rsync a.txt /bin/x
