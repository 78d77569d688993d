#@ input: "x y"
xargs -I {} echo [{}]
