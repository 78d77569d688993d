#@ fixture: links
realpath -s /tmp/l
