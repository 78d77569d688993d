#@ input: "one\ntwo\n"
grep o
