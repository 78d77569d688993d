sort -k 2,
