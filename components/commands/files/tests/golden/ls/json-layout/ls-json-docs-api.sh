#@ fixture: tree
ls --json docs/api
