#@ now: 1d1h
uptime -s -p
