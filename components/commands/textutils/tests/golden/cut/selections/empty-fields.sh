#@ input: "a::c:\n"
cut -d : -f 2,4
