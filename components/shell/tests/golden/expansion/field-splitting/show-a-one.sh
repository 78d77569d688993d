#@ fixture: splitting
show() { echo "$# $*"; }; show a$one
