#@ fixture: processes
#@ now: 1h30m7s
ps -o pid -o user -p 21
