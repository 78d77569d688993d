#@ fixture: scripts
source bad.sh
