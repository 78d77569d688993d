cut -b1 -f1
