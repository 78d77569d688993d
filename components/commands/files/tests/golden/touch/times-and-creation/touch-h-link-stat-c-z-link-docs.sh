#@ fixture: tree
#@ now: 5s
touch -h link; stat -c '%Z' link docs
