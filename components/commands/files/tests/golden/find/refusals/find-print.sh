#@ fixture: tree
find . -print ')'
