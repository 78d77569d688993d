#@ fixture: tree
mkdir -m 700 -m 750 d; stat -c %a d
