#@ input: "\"x 'y\" a\\ b '' z\\"
xargs -n 1 echo
