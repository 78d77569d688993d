#@ input: "abc\nxyz"
rev
