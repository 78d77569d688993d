#@ fixture: programs
#@ now: 0
./bin
