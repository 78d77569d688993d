#@ fixture: tree
umask q+x
