#@ input: "a\n"
grep a -
