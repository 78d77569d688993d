sort -k 0
