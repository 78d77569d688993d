seq -f '%ld' 3
