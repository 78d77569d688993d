#@ input: "abcdefg\n"
fold -w 3
