fold -w x
