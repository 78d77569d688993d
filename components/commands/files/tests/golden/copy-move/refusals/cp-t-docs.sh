#@ fixture: tree
cp -t docs
