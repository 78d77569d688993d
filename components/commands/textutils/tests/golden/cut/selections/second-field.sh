#@ input: "a\tb\tc\nno tab here\n"
cut -f 2
