#@ fixture: tree
find . '(' -name a
