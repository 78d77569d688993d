printf '%ld\n' 1
