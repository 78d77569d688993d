#@ input: "abbabb"
tr -ds a b
