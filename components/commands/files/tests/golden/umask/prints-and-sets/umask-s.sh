#@ fixture: tree
umask -S
