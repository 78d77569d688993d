#@ fixture: tree
stat -c 'size%' a.txt
