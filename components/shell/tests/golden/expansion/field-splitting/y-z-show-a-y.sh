#@ fixture: splitting
show() { echo "$# $*"; }; y=' ~/z'; show a$y
