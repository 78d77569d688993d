#@ fixture: tree
rsync -v docs /tmp
