#@ input: "aaabaa"
tr -s a
