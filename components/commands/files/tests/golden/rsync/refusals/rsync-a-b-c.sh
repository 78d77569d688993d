#@ fixture: tree
rsync a b c
