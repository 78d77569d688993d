#@ fixture: tree
echo -n hello > b; rsync -v a.txt b; stat -c %Y b
