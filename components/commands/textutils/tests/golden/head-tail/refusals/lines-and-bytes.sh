tail -n 5 -c 5 missing
