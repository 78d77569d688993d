date +%H +%M
