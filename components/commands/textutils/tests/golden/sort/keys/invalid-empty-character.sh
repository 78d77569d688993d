sort -k 1.
