#@ input: "abcde\n"
cut -c 1-2,4 -O :
