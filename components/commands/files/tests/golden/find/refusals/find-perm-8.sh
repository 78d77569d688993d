#@ fixture: tree
find . -perm 8
