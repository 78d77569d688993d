#@ fixture: tree
rsync a.txt rsync://host/x
