#@ fixture: splitting
show() { echo "$# $*"; }; show $nope
