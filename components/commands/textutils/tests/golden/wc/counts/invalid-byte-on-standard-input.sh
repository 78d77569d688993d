#@ input: "a\xFFb"
wc -c -m
