#@ fixture: tree
rm -f
