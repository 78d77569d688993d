#@ fixture: tree
find . -exec ';'
