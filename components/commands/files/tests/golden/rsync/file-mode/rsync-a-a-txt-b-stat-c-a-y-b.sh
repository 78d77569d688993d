#@ fixture: tree
rsync -a a.txt b; stat -c '%a %Y' b
