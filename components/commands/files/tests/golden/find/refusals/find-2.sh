#@ fixture: tree
find . '(' ')'
