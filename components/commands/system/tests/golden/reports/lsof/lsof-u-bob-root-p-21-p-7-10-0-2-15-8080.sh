#@ fixture: processes
#@ now: 1h30m7s
lsof -u bob,root -p 21 -p +7,, 10.0.2.15:8080
