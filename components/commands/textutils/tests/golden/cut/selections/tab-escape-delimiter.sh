#@ input: "a\tb\n"
cut -d '\t' -f 2
