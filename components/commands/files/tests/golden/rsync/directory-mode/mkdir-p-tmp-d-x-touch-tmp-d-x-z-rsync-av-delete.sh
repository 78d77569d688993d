#@ fixture: tree
mkdir -p /tmp/d/x; touch /tmp/d/x/z; rsync -av --delete docs/ /tmp/d; find /tmp/d
