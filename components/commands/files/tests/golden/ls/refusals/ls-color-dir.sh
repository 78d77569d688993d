#@ fixture: tree-secret
ls --color dir
