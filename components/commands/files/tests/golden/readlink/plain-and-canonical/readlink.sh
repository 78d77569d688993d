#@ fixture: tree-links
readlink
