#@ now: 2d3h5m
uptime -p
