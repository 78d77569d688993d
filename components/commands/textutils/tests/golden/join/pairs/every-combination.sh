#@ file: /home/ana/a "k 1\nk 2\n"
#@ file: /home/ana/b "k x\nk y\n"
join a b; echo --; join -v 1 a b
