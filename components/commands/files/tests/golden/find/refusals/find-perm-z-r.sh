#@ fixture: tree
find . -perm z+r
