#@ input: "banana"
tr -d a
