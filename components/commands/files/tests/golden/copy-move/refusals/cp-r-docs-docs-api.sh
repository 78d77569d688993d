#@ fixture: tree
cp -r docs docs/api
