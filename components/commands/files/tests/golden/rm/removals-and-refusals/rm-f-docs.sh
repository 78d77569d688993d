#@ fixture: tree
rm -f docs
