#@ fixture: tree
#@ now: 3m
find . -perm /o+w
