#@ file: /home/ana/a "a\nb\n"
#@ file: /home/ana/b "1\n2\n"
paste -d '' a b; paste -d '\0' a b
