#@ fixture: tree
find . -newermt @
