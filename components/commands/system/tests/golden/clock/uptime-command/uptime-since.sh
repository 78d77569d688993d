uptime --since
