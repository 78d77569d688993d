#@ fixture: tree
find . -follow
