#@ input: "1 2 3"
xargs -P 4 -n 1 echo
