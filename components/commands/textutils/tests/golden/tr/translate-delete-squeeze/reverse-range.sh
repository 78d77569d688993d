#@ input: "abc"
tr e-a x
