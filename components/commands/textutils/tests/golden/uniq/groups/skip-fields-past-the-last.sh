#@ input: "a b\nc d\ne\n"
uniq -f 5 -c
