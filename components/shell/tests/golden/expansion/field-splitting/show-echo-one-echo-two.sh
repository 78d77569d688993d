#@ fixture: splitting
show() { echo "$# $*"; }; show $(echo one; echo two)
