#@ input: "a\nB\nb\n"
sort
