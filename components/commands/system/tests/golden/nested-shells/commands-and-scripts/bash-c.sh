#@ fixture: scripts
bash -c
