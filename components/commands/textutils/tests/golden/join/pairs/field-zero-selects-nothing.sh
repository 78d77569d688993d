#@ file: /home/ana/a "a 1\n"
#@ file: /home/ana/b "b 2\n"
join -1 0 -2 0 a b
