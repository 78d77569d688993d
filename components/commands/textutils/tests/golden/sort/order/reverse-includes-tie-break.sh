#@ input: "a 1\nb 1\na 2\n"
sort -r -k 2,2
