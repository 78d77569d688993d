#@ input: "abc\n"
fold -w 3
