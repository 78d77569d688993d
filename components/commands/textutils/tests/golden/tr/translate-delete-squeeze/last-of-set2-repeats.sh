#@ input: "abcabc"
tr abc xy
