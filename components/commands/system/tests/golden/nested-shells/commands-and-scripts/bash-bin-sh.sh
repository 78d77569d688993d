#@ fixture: scripts
bash bin.sh
