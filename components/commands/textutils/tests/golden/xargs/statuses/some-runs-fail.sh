#@ input: "1 2 1"
xargs -n 1 bash -c 'echo $0; test $0 = 1'
