date +%Y-%m-%d
