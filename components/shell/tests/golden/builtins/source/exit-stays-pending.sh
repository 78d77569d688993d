#@ fixture: scripts
source exit.sh; echo no
