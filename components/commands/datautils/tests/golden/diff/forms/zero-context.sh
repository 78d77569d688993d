#@ file: /home/ana/a "a\nb\nc\nd\n"
#@ file: /home/ana/b "a\nB\nc\nD\n"
diff -U0 a b; diff -u5 a b; diff -U 1 a b
