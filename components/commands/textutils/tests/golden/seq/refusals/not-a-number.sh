seq 1 x
