#@ fixture: scripts
bash s.sh one
