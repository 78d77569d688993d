#@ fixture: tree
find . -printf '\q'
