#@ fixture: scripts
source ret.sh; echo $?
