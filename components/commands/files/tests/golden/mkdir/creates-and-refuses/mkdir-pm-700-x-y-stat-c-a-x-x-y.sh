#@ fixture: tree
mkdir -pm 700 x/y; stat -c %a x x/y
