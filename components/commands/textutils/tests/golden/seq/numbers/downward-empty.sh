seq 5 1
