#@ input: "aab"
tr a ''
