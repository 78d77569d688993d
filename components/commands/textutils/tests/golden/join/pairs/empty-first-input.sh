#@ file: /home/ana/a ""
#@ file: /home/ana/b "x 1\ny 2\n"
join -a 2 a b
