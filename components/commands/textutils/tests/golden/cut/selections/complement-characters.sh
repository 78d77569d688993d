#@ input: "abcdef\n"
cut --complement -c 1-3
