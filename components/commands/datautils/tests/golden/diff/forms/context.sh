#@ file: /home/ana/f1 "a\nb\nc\n"
#@ file: /home/ana/f2 "a\nx\nc\n"
diff -c f1 f2
