#@ fixture: tree
stat -c %N dangling
