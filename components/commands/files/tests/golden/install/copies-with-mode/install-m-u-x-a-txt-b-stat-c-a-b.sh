#@ fixture: tree
install -m u+x a.txt b; stat -c %a b
