#@ fixture: tree
rsync -av . /tmp/c
