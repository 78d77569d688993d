#@ fixture: tree
grep -r alpha src
