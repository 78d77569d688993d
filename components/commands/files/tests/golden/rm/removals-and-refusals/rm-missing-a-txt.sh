#@ fixture: tree
rm missing a.txt
