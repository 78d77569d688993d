#@ fixture: tree
find . -size +xk
