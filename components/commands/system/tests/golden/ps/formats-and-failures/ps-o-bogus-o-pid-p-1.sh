#@ fixture: processes
#@ now: 1h30m7s
ps -o bogus -o pid -p 1
