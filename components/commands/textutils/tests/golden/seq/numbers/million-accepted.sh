seq 1000000 | tail -n 1
