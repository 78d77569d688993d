#@ input: "a 1\na 2\n"
sort -u -k 1,1; echo --; sort -u -s -k 1,1
