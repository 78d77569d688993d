#@ fixture: scripts
. bin.sh
