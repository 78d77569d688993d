#@ input: "caf\xC3\xA9"
tr é e
