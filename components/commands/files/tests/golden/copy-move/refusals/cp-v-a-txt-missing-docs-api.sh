#@ fixture: tree
cp -v a.txt missing docs/api
