#@ input: "a b"
xargs -n 1 nosuch
