#@ fixture: scripts
read --raw
