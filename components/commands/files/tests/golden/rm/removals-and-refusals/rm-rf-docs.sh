#@ fixture: tree
rm -rf docs/..
