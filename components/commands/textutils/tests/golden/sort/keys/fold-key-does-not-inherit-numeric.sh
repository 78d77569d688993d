#@ input: "x 10\ny 9\nz B\nw a\n"
sort -n -k 2f
