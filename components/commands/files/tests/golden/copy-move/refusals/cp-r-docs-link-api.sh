#@ fixture: tree
cp -r docs link/api
