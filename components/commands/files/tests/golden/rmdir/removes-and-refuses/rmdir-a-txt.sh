#@ fixture: tree
rmdir a.txt
