#@ input: "a"
#@ depth: 32
xargs echo
