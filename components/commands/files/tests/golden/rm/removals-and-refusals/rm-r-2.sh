#@ fixture: tree
rm -r /
