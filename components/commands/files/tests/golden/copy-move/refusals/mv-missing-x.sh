#@ fixture: tree
mv missing x
