#@ fixture: programs
#@ now: 0
which tool hello
