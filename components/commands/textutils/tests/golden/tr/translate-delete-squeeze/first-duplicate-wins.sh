#@ input: "a"
tr aa xy
