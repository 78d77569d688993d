#@ fixture: processes
#@ now: 1h30m7s
lsof -p 12,,20 /dev/pts/0
