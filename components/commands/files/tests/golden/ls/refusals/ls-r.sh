#@ fixture: tree-secret
ls -R .
