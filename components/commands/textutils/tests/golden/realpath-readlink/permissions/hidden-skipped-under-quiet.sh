#@ fixture: links
realpath -q /srv/closed/f /tmp
