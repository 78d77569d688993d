#@ file: /home/ana/a "a\nc\n"
#@ file: /home/ana/b "b\nc\n"
comm a b; echo --; comm -12 a b; echo --; comm -1 a b
