#@ fixture: processes
#@ now: 1h30m7s
ps -ef -o start -p 1
