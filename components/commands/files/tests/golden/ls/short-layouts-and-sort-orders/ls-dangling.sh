#@ fixture: tree
ls dangling
