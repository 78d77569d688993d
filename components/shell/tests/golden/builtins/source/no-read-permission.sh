#@ fixture: scripts
source closed.sh
