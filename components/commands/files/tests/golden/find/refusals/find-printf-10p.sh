#@ fixture: tree
find . -printf '%10p'
