#@ fixture: tree
umask 08
