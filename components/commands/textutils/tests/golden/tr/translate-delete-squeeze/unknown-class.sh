#@ input: "abc"
tr '[:Alpha:]' x
