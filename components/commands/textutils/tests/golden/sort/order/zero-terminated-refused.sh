sort -z
