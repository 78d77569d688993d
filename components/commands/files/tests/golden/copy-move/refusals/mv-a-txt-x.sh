#@ fixture: tree
mv a.txt /x
