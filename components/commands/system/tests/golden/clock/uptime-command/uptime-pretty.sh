#@ now: 1d1m
uptime --pretty
