#@ file: /home/ana/a "a 1 one\n"
#@ file: /home/ana/b "a 2 two\n"
join -o 1.2,2.2 a b; join -o 0 a b; join -o "1.5 2.3" -e NONE a b; join -o 1.0,3.1 -e - a b
