#@ fixture: tree
mkdir -p /tmp/d/x/y; touch /tmp/d/x/y/z /tmp/d/w; rsync -an --delete docs/ /tmp/d; find /tmp/d
