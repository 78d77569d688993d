#@ fixture: tree
ls -ln docs
