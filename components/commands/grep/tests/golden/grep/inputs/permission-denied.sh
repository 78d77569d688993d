#@ fixture: tree
grep alpha secret
