#@ fixture: tree
rsync -a . /tmp/c; readlink /tmp/c/p/link; stat -c %a /tmp/c/p/B.sh
