#@ fixture: scripts
sh
