#@ fixture: tree
ls link
