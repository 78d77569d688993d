#@ fixture: tree
find . -newer missing
