#@ input: "a 2 x\nb 1 y\nc 2 a\n"
sort -k 2,2n -k 3,3
