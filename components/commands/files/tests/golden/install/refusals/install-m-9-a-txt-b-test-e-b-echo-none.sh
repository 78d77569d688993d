#@ fixture: tree
install -m 9 a.txt b; test -e b || echo none
