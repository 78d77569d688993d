#@ input: "\n\n"
fold
