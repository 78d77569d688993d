#@ fixture: tree
ls -dF docs
