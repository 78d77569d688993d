#@ input: "10\n9\nx\n1\n"
sort -n
