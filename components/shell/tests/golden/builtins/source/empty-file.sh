#@ fixture: scripts
source empty.sh; echo $?
