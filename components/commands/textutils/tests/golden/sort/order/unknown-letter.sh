#@ input: "a\n"
sort -R
