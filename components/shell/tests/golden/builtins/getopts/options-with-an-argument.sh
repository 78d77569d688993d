#@ fixture: scripts
while getopts ab: opt -a -b val file; do echo "$opt ${OPTARG:-none}"; done; echo "$? $opt $OPTIND"
