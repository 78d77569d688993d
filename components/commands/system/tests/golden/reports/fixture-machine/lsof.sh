#@ fixture: processes
#@ now: 1h30m7s
lsof
