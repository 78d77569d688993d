#@ fixture: links
realpath /tmp/c0; realpath -e /tmp/c0
