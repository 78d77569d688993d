#@ fixture: tree
rsync -nv a.txt b; test -e b || echo none
