#@ fixture: tree
rmdir -i docs
