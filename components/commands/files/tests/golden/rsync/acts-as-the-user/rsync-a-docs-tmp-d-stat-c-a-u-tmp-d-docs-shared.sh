#@ fixture: tree-rsync
rsync -a docs /tmp/d; stat -c '%a %U' /tmp/d/docs/shared; cat /tmp/d/docs/shared
