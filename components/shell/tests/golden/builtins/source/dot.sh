#@ fixture: scripts
. lib.sh
