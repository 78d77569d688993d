#@ fixture: tree
find . -execdir {} +
