#@ fixture: tree
ls docs docs/api
