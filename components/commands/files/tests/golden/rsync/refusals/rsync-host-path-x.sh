#@ fixture: tree
rsync host:path x
