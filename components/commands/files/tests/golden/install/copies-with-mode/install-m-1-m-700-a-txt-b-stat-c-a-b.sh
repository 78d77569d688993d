#@ fixture: tree
install -m 1 -m 700 a.txt b; stat -c %a b
