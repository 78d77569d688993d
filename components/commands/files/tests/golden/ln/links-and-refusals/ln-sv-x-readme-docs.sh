#@ fixture: tree
ln -sv x readme docs
