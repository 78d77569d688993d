#@ input: "a b\0c\n\0"
xargs -0 -n 1 echo
