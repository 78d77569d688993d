#@ fixture: links
readlink /tmp/l
