#@ fixture: tree-links
readlink link dangling
