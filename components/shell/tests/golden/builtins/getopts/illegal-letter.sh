#@ fixture: scripts
getopts ab o -z; echo "$? $o"
