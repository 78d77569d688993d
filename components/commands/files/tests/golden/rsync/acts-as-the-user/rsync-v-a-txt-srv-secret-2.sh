#@ fixture: tree-rsync
#@ user: root
rsync -v a.txt /srv/secret
