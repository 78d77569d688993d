#@ input: "b\na\n"
sort -c
