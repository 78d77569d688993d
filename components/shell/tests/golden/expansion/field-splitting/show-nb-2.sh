#@ fixture: splitting
show() { echo "$# $*"; }; show "$nb"
