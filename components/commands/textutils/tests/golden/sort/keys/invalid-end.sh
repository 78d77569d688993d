sort -k 2,3,4
