#@ fixture: programs
#@ now: 0
hello a
