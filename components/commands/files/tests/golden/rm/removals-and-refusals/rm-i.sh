#@ fixture: tree
rm -i
