#@ fixture: processes
#@ now: 1h30m7s
ps -p -7
