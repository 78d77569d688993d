#@ input: "a\tb\tc\nno tab here\n"
cut -s -f 2
