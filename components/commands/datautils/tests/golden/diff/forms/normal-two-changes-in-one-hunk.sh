#@ file: /home/ana/a "1\n2\n3\n4\n5\n6\n"
#@ file: /home/ana/b "1\nB\n3\n4\nE\n6\n"
diff a b; diff -u a b
