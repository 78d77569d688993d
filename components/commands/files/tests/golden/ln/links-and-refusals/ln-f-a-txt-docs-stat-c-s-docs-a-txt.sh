#@ fixture: tree
ln -f a.txt docs; stat -c %s docs/a.txt
