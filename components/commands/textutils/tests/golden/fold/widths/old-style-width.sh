#@ input: "abcdefg\n"
fold -3
