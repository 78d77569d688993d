#@ fixture: scripts
f() { source ret.sh; echo in $?; }; f; echo $?
