#@ input: "a,b,,c\n"
xargs -t -d , echo
