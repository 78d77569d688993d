#@ input: "1e3\nnan\n5\nx\n-inf\n"
sort -g
