dirname a b/c a//b /x
