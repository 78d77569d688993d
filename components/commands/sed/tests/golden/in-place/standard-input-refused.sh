#@ input: "a\n"
sed -i p -
