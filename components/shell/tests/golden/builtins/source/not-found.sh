#@ fixture: scripts
source nope.sh
