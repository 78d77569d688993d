#@ fixture: tree-links
readlink a.txt
