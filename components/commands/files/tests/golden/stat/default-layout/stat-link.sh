#@ fixture: tree
stat link
