#@ fixture: tree
ls --json -d dangling
