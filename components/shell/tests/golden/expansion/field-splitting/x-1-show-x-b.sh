#@ fixture: splitting
show() { echo "$# $*"; }; x='1 '; show ${x}b
