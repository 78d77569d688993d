#@ fixture: tree
stat -L link
