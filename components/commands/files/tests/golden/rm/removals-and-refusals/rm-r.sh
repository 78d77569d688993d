#@ fixture: tree
rm -r .
