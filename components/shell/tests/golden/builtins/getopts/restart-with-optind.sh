#@ fixture: scripts
getopts ab o -a -b; getopts ab o -a -b; OPTIND=1; getopts ab o -a -b; echo $o
