#@ fixture: tree-links
readlink -e dangling
