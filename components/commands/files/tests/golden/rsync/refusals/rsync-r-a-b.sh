#@ fixture: tree
rsync -r a b
