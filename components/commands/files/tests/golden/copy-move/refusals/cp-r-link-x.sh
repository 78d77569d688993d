#@ fixture: tree
cp -r link x
