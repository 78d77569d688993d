#@ fixture: tree
umask u=rwx,g=rx,o=; umask
