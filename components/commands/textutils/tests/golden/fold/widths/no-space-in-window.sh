#@ input: "abcdefg\n"
fold -s -w 3
