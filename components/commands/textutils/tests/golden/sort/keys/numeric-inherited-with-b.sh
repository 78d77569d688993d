#@ input: "a 10\nb 9\nc 100\n"
sort -n -k 2b
