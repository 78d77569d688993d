#@ fixture: tree-rsync
rsync -v a.txt /srv/secret
