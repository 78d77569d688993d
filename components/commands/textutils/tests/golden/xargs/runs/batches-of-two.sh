#@ input: "1 2 3 4 5"
xargs -n 2 echo
