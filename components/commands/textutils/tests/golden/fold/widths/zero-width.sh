fold -w 0
