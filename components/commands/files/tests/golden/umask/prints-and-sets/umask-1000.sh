#@ fixture: tree
umask 1000
