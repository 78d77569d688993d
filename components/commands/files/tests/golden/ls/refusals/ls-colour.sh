#@ fixture: tree-secret
ls --colour
