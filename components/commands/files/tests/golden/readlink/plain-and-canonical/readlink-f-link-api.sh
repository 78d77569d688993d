#@ fixture: tree-links
readlink -f link/api
