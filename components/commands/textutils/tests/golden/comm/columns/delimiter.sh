#@ file: /home/ana/a "a\nc\n"
#@ file: /home/ana/b "b\nc\n"
comm -D :: a b; echo --; comm --output-delimiter= a b
