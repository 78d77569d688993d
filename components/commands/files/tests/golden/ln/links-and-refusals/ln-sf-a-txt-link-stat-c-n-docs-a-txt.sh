#@ fixture: tree
ln -sf a.txt link; stat -c %N docs/a.txt
