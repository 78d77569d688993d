#@ fixture: tree
ls -lhF
