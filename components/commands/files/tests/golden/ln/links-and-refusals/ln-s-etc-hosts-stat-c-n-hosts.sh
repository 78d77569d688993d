#@ fixture: tree
ln -s /etc/hosts; stat -c %N hosts
