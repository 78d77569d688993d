#@ input: "a b\nc\n"
wc
