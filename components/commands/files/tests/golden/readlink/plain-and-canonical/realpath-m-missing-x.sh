#@ fixture: tree-links
realpath -m missing/x
