sort -t ab
