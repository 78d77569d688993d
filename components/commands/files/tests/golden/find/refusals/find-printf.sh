#@ fixture: tree
find . -printf '%'
