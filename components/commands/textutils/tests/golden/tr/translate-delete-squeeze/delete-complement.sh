#@ input: "banana"
tr -dc a
