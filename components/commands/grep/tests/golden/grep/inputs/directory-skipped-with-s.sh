#@ fixture: tree
grep -s alpha src
