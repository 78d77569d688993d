#@ now: 1h1m
uptime -p
