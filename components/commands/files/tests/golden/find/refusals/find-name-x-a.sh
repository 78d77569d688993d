#@ fixture: tree
find . -name x -a
