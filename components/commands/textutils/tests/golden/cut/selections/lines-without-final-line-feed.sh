#@ input: "ab\n\ncd"
cut -c 1
