#@ fixture: tree
ls -St
