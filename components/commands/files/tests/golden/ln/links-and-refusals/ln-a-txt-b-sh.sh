#@ fixture: tree
ln a.txt B.sh
