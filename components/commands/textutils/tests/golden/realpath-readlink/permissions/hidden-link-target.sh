#@ fixture: links
readlink /srv/closed/inner
