#@ fixture: scripts
read a-b
