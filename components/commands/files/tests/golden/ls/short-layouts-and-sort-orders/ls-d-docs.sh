#@ fixture: tree
ls -d docs
