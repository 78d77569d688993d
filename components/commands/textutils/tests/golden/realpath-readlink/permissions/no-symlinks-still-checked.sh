#@ fixture: links
realpath -s -m /srv/closed/x
