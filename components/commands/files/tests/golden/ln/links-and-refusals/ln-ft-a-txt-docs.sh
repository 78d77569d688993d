#@ fixture: tree
ln -fT a.txt docs
