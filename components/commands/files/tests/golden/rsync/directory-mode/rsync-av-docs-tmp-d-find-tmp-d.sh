#@ fixture: tree
rsync -av docs /tmp/d; find /tmp/d
