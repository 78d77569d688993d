#@ fixture: tree-links
readlink -f abs/l
