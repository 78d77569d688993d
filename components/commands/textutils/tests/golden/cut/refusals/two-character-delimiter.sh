cut -d ab -f 1
