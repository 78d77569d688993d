printf '%*d|%.*f|\n' -5 42 -1 3.7
