#@ fixture: tree
stat
