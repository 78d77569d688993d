#@ fixture: tree
cp a.txt
