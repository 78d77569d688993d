#@ input: ""
wc
