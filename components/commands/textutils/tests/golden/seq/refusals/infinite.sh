seq 1 inf
