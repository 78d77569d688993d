#@ input: "\n"
shuf | wc -l
