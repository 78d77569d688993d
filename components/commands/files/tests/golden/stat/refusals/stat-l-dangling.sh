#@ fixture: tree
stat -L dangling
