#@ fixture: tree
find . -mtime +x
