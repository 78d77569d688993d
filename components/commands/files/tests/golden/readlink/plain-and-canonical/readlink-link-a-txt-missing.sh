#@ fixture: tree-links
readlink link a.txt missing
