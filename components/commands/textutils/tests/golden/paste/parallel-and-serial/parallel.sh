#@ file: /home/ana/a "a\nb\n"
#@ file: /home/ana/b "1\n2\n3\n"
paste a b
