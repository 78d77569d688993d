#@ fixture: processes
#@ now: 1h30m7s
top -b -n1 -o +
