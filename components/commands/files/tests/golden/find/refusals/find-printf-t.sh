#@ fixture: tree
find . -printf '%T'
