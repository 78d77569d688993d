#@ now: 59m
uptime
