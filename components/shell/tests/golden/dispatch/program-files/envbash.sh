#@ fixture: programs
#@ now: 0
./envbash
