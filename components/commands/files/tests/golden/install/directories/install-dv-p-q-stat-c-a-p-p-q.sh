#@ fixture: tree
install -dv p/q; stat -c %a p p/q
