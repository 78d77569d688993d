#@ fixture: links
readlink /etc
