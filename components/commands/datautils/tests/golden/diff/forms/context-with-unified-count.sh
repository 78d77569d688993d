#@ file: /home/ana/a "a\nb\nc\nd\n"
#@ file: /home/ana/b "a\nB\nc\nd\n"
diff -c -U 1 a b
