#@ input: "abc"
tr -t abc x
