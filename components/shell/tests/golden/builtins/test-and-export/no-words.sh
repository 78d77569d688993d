#@ fixture: scripts
test; echo $?
