#@ fixture: tree
find . -maxdepth x
