#@ fixture: tree
find . -perm 17777
