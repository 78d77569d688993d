#@ fixture: tree
find . -exec echo {} + ';'
