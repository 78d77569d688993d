#@ input: "Hello, w\xC3\xB6rld\n"
tr '[:lower:]' '[:upper:]'
