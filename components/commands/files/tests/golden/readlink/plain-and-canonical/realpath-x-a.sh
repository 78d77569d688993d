#@ fixture: tree-links
realpath -x a
