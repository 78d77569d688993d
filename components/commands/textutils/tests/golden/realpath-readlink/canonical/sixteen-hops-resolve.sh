#@ fixture: links
realpath /tmp/c2
