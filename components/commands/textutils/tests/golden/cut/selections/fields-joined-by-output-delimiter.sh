#@ input: "a:b:c\n"
cut -d : -f 1,3 --output-delimiter='->'
