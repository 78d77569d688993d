#@ fixture: scripts
read -x
