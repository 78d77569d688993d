#@ fixture: tree
ln -sfn a.txt link; stat -c %N link
