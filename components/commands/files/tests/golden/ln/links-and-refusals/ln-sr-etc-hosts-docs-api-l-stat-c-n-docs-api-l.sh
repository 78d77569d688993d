#@ fixture: tree
ln -sr /etc/hosts docs/api/l; stat -c %N docs/api/l
