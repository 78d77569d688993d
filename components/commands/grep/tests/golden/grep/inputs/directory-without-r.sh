#@ fixture: tree
grep alpha src
