#@ fixture: scripts
test -n; echo $?
