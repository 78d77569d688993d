#@ input: "a\tb\n"
cut -f 1 -f 2
