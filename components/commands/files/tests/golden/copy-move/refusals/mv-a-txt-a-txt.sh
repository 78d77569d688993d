#@ fixture: tree
mv a.txt a.txt
