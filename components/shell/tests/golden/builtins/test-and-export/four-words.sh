#@ fixture: scripts
test ! a = b
