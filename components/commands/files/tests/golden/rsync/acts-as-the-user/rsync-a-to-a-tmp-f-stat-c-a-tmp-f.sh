#@ fixture: tree-rsync
rsync -a to-a /tmp/f; stat -c %a /tmp/f
