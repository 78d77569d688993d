#@ fixture: tree
mkdir -p docs
