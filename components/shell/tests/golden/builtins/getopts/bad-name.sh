#@ fixture: scripts
getopts a 1x
