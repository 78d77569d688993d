#@ fixture: tree
umask 0000022; umask
