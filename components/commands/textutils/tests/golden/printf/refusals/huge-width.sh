printf '%*d' 1e300 1
