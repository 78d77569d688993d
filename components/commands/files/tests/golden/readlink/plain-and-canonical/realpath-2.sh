#@ fixture: tree-links
realpath
