#@ input: "a\na\nb\n"
sort -u
