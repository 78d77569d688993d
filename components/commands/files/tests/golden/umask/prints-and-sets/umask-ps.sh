#@ fixture: tree
umask -pS
