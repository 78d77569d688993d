#@ input: "a\tb\tc\n"
cut --complement -f 2
