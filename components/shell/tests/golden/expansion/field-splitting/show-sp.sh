#@ fixture: splitting
show() { echo "$# $*"; }; show $sp
