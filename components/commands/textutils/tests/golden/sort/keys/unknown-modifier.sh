sort -k 2n3
