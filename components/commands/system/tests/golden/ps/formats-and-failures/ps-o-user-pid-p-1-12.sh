#@ fixture: processes
#@ now: 1h30m7s
ps -o user,pid -p 1,12
