#@ fixture: tree
rm docs
