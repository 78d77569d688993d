#@ fixture: links
readlink -q /etc
