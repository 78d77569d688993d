#@ fixture: tree
mv a.txt
