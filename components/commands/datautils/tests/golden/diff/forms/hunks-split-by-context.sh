#@ file: /home/ana/a "x\n1\n2\n3\n4\n5\n6\ny\n1\n2\n3\n4\n5\n6\n7\nz\n"
#@ file: /home/ana/b "1\n2\n3\n4\n5\n6\n1\n2\n3\n4\n5\n6\n7\n"
diff -u a b
