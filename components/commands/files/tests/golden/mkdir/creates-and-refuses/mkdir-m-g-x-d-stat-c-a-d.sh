#@ fixture: tree
mkdir -m g-x d; stat -c %a d
