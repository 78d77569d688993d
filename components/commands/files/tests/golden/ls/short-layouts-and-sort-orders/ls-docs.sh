#@ fixture: tree
ls docs
