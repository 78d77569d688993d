#@ fixture: tree-rsync
rsync -av docs /tmp/g; test -d /tmp/g/docs/api && echo kept
