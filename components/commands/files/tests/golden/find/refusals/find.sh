#@ fixture: tree
find . '('
