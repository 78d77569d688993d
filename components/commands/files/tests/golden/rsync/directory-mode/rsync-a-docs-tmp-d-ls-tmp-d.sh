#@ fixture: tree
rsync -a docs/ /tmp/d; ls /tmp/d
