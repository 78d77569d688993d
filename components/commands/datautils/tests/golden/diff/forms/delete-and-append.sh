#@ file: /home/ana/xy "x\ny\n"
#@ file: /home/ana/x "x\n"
diff xy x; diff x xy
