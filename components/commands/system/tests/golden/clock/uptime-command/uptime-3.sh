#@ now: 3h7m
uptime
