#@ fixture: tree
ls --json a.txt link
