#@ fixture: tree
find . -printf '%Tq'
