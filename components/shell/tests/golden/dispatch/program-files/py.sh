#@ fixture: programs
#@ now: 0
./py
