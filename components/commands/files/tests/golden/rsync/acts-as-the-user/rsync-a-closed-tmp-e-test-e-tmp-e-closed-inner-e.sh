#@ fixture: tree-rsync
rsync -a closed /tmp/e; test -e /tmp/e/closed/inner || echo none
