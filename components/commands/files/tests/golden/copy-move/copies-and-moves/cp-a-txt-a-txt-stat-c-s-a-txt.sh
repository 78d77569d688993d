#@ fixture: tree
cp a.txt a.txt; stat -c %s a.txt
