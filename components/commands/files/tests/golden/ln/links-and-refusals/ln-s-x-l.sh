#@ fixture: tree
ln -s x /l
