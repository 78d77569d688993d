#@ fixture: tree
find . -perm /
