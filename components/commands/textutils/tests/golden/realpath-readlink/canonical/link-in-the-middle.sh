#@ fixture: links
realpath /tmp/l/x
