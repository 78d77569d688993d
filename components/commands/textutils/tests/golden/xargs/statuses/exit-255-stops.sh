#@ input: "0 255 0"
xargs -n 1 bash -c 'echo $0; exit $0'
