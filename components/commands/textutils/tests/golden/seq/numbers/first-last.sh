seq 2 4
