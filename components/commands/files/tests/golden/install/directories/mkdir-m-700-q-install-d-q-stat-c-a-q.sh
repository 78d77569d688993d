#@ fixture: tree
mkdir -m 700 q; install -d q; stat -c %a q
