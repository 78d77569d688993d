#@ input: "\"a"
xargs
