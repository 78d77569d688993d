#@ fixture: tree
find . -perm u+q
