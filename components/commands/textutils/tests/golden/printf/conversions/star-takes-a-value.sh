printf '%*d|\n' 5 42 -3 7
