seq 3 -1 1
