yes a b | head -n 2 && yes a b | wc -l
