#@ fixture: tree
find . -perm u+X
