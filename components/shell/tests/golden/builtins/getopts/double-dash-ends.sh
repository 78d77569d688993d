#@ fixture: scripts
getopts a o -- -a; echo "$? $OPTIND"
