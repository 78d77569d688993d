#@ now: 30m
uptime
