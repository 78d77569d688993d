#@ fixture: tree
ls -li a.txt
