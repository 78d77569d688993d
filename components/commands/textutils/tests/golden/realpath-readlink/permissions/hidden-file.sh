#@ fixture: links
realpath /srv/closed/f
