#@ input: "1  x\n2 x\n3 y\n"
uniq -f 1 -c
