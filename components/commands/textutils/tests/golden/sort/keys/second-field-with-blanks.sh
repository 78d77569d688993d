#@ input: "x  b\ny a\nz c\n"
sort -k 2
