#@ fixture: tree
rmdir docs
