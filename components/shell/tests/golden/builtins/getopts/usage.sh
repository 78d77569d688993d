#@ fixture: scripts
getopts a
