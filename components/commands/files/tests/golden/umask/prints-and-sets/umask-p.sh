#@ fixture: tree
umask -p
