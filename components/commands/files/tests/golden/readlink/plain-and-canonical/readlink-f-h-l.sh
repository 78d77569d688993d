#@ fixture: tree-links
readlink -f /h/l
