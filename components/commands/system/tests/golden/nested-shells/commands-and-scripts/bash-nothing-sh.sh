#@ fixture: scripts
bash nothing.sh
