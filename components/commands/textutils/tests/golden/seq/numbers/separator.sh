seq -s , 3
