cut -f 0-3
