#@ fixture: tree
ls -l docs/api
