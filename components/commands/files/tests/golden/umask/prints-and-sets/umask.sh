#@ fixture: tree
umask
