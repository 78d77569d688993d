#@ fixture: splitting
show() { echo "$# $*"; }; x='1 2'; show pre"$x"post
