#@ input: "aabb"
tr -s ab xy
