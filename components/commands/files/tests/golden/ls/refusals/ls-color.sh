#@ fixture: tree-secret
ls --color
