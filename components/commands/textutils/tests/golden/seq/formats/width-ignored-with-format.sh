seq -w -f '%.1f' 9 10
