#@ fixture: tree
find . -perm u+r,
