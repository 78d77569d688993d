#@ input: "b\nB\na\n"
sort -f
