#@ file: /home/ana/a "a 1\nb 2\n"
#@ file: /home/ana/b "a x\nc y\n"
join a b; echo --; join -a 1 a b; echo --; join -a 2 a b; echo --; join -v 2 a b
