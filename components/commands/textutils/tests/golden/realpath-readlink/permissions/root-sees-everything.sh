#@ fixture: links
#@ user: root
realpath /srv/closed/inner; readlink /srv/closed/inner
