#@ fixture: scripts
pwd; sh s.sh; pwd
