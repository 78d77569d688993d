#@ now: 1d1h
uptime
