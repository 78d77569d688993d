#@ fixture: tree
mv docs link
