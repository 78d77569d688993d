#@ fixture: tree
ls -i a.txt
