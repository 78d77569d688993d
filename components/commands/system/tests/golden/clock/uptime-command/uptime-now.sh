uptime now
