#@ fixture: tree
find . -perm +644
