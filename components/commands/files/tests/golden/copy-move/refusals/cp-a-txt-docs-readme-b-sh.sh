#@ fixture: tree
cp a.txt docs/readme B.sh
