#@ fixture: tree
find . -printf 'a\'
