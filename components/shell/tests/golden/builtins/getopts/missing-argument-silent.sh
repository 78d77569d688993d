#@ fixture: scripts
getopts :b: o -b; echo "$o $OPTARG"
