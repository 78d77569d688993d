#@ fixture: tree
find . -maxdepth -1
