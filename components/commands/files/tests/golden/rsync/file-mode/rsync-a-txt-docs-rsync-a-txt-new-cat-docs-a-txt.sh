#@ fixture: tree
rsync a.txt docs; rsync a.txt new/; cat docs/a.txt new/a.txt
