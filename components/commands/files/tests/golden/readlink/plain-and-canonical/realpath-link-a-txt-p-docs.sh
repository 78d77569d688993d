#@ fixture: tree-links
realpath link a.txt ../p//docs/
