#@ file: /home/ana/a "a"
#@ file: /home/ana/b "b"
#@ file: /home/ana/c "c"
cmp a; cmp a b c
