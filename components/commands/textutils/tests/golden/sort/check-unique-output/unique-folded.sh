#@ input: "a\nA\n"
sort -u -f
