#@ file: /home/ana/empty ""
#@ file: /home/ana/x "x\n"
diff -u empty x; diff empty x; diff -c empty x
