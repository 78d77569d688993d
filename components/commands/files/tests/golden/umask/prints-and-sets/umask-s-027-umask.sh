#@ fixture: tree
umask -S 027; umask
