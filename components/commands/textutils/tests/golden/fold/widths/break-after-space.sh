#@ input: "ab cd ef\n"
fold -s -w 5
