#@ fixture: tree
ls docs/api
