#@ file: /home/ana/a "abc"
#@ file: /home/ana/b "abd"
cmp a b
