#@ fixture: tree
ls a.txt docs
