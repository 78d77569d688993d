#@ fixture: processes
#@ now: 1h30m7s
lsof -u ana -p 15 /home/ana/gone.txt
