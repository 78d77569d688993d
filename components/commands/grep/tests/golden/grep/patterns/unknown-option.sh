grep -m 1 a f
