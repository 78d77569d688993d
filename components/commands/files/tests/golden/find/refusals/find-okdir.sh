#@ fixture: tree
find . -okdir
