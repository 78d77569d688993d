#@ fixture: tree
cp -r / x
