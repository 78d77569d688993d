#@ fixture: programs
#@ now: 0
./warn.sh
