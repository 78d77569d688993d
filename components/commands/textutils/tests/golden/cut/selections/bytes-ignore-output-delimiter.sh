#@ input: "abcde\n"
cut -b 1-2 -O :
