#@ fixture: links
readlink -f /tmp/l
