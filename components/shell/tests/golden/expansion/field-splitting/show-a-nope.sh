#@ fixture: splitting
show() { echo "$# $*"; }; show a$nope
