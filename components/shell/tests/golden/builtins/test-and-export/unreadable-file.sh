#@ fixture: scripts
[ -f closed.sh ]; echo $?
