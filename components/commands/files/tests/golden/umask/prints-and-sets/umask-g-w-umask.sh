#@ fixture: tree
umask g+w; umask
