cut -f 3-1
