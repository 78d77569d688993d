#@ fixture: tree-links
realpath missing
