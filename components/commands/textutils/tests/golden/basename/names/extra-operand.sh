basename a b c
