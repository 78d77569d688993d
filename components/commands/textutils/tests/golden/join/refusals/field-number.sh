join -1 x a b
