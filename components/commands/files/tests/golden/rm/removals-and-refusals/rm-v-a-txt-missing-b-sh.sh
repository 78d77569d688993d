#@ fixture: tree
rm -v a.txt missing B.sh
