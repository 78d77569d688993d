#@ fixture: processes
#@ now: 1h30m7s
ps -o %cpu,cmd -p 1
