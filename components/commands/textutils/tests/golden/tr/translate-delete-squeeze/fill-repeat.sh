#@ input: "abcdef"
tr a-e '[x*]'
