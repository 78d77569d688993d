#@ file: /home/ana/a "a\n"
#@ file: /home/ana/b "1\n"
paste -d , -d : a b
