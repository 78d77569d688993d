#@ fixture: scripts
source
