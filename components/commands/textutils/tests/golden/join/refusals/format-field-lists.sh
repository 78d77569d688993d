#@ file: /home/ana/a "a 1\n"
join -o 1 a a; join -o x.1 a a; join -o 1.y a a
