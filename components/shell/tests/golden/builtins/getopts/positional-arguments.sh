#@ fixture: scripts
f() { getopts x o; echo $o; }; f -x
