#@ fixture: tree
rsync a.txt
