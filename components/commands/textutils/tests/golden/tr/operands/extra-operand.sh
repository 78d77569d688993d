tr a b c
