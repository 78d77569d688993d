#@ input: "abc\n"
tr -c a x
