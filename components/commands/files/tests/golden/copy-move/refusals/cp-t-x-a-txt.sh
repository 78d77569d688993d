#@ fixture: tree
cp -t x a.txt
