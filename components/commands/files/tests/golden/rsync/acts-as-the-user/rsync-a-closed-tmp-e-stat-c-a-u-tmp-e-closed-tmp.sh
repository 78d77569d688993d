#@ fixture: tree-rsync
#@ user: root
rsync -a closed /tmp/e; stat -c '%a %U' /tmp/e/closed /tmp/e/closed/inner
