#@ fixture: tree
ls -ld link
