#@ fixture: tree
ln -v a.txt h
