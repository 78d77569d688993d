seq -w -- -1 1
