#@ fixture: scripts
[ a
