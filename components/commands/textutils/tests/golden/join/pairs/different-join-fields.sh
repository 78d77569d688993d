#@ file: /home/ana/a "x k1\ny k2\n"
#@ file: /home/ana/b "p q k2\n"
join -1 2 -j 3 a b
