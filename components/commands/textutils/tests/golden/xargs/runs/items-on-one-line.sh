#@ input: "a b\nc"
xargs
