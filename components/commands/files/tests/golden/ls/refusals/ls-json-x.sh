#@ fixture: tree-secret
ls --json=x
