#@ fixture: tree
rm -d docs
