#@ fixture: files
while true; do :; done
