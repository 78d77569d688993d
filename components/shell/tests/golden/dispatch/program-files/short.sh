#@ fixture: programs
#@ now: 0
./short
