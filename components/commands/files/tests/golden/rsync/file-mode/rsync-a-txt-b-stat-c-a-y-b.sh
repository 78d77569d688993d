#@ fixture: tree
rsync a.txt b; stat -c '%a %Y' b
