#@ input: "a\nb\n"
sed -e ''
