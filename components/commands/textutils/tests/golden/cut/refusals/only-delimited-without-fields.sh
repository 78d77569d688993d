cut -c 1 -s
