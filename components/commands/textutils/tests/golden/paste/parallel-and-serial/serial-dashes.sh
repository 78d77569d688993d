#@ input: "1\n2\n"
paste -s - -
