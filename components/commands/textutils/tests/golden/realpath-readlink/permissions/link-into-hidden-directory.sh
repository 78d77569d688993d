#@ fixture: links
ln -s /srv/closed/inner /tmp/in; realpath /tmp/in
