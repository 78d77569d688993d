#@ fixture: tree-links
realpath .
