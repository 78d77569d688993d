#@ fixture: tree
mv docs docs/api
