#@ fixture: tree-links
realpath loop1
