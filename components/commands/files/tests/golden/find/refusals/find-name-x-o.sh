#@ fixture: tree
find . -name x -o ')'
