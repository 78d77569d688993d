#@ fixture: tree
rsync -a . /tmp/c; rsync -av . /tmp/c
