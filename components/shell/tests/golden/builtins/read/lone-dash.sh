#@ fixture: scripts
read -
