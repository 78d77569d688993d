#@ fixture: links
realpath /srv/closed
